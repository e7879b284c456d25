#pragma once

#include <streambuf>

#include "platform/web/page_bridge.h"

namespace quinzelot {

// A stream buffer that hands everything written to it to the page as the session's recording,
// which the page offers as a download.
class PageRecordingBuffer final : public std::streambuf {
  protected:
    std::streamsize xsputn(const char* text, std::streamsize count) override {
        page::append_recording({text, static_cast<std::size_t>(count)});
        return count;
    }
    int_type overflow(int_type character) override {
        if (!traits_type::eq_int_type(character, traits_type::eof())) {
            const char one = traits_type::to_char_type(character);
            page::append_recording({&one, 1});
        }
        return traits_type::not_eof(character);
    }
};

}  // namespace quinzelot
