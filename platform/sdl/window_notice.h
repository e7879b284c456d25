#pragma once

#include <functional>
#include <string>

namespace quinzelot {

// What the window has to tell the user, for the caller to word: that no window could be opened
// or that the display went away while playing (either ends the run with status 1; `detail` is
// why), or a remark of its own (`detail` is the remark: "sound muted (--mute)", "screenshot
// PATH", "no sound: ...").
struct WindowNotice {
    enum class Kind { no_window, display_gone, remark };
    Kind kind;
    std::string detail;
};

// Where the window's notices go; an empty one tells nobody.
using TellUser = std::function<void(const WindowNotice&)>;

// Tells `tell_user` the remark `detail`, if there is anyone to tell.
inline void remark(const TellUser& tell_user, std::string detail) {
    if (tell_user) {
        tell_user({WindowNotice::Kind::remark, std::move(detail)});
    }
}

}  // namespace quinzelot
