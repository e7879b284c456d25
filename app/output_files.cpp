/*
 * Decides before a run whether its files can be used together, by asking the file system and
 * creating nothing. check_run_files first makes sure each stream can be created, then takes the
 * script, the streams and the screen files in that order, reduces each path to a FileIdentity and
 * looks for it among those remembered so far. screen_files_of gathers the screen files from the
 * parsed script. The first problem found ends the check.
 */
#include "app/output_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/host/shown_text.h"

namespace quinzelot {
namespace {

// What a path names: an existing file's device and inode, or, for a file still to be made, its
// folder's device and inode and its name in it.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    // Empty for an existing file, which its device and inode identify alone.
    std::string name;

    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

// "out.wav" gives ".", "/out.wav" gives "/" and "a/out.wav" gives "a". Without the case for a
// slash at 0, a file in the root would get an empty folder name, which stat refuses.
std::string folder_of(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string name_in_folder(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// stat follows symbolic links, so a link has the identity of its target. While no such file
// exists, "out.wav" and "./out.wav" both give the inode of "." and the name "out.wav", and so
// compare equal. nullopt means that the folder cannot be looked up either.
std::optional<FileIdentity> identity_of(const std::string& path) {
    struct stat file {};
    if (::stat(path.c_str(), &file) == 0) {
        return FileIdentity{file.st_dev, file.st_ino, ""};
    }
    struct stat folder {};
    if (::stat(folder_of(path).c_str(), &folder) == 0) {
        return FileIdentity{folder.st_dev, folder.st_ino, name_in_folder(path)};
    }
    return std::nullopt;
}

// Compares identities, not spellings, so a link to /dev/null counts too.
bool is_null_device(const FileIdentity& identity) {
    const std::optional<FileIdentity> null = identity_of("/dev/null");
    return null && identity == *null;
}

std::string named(const RunFile& file) {
    return file.what + " " + shown_text(file.path);
}

// Why `stream` cannot be created, if it cannot: its folder is missing, is no folder or may not
// be written to, or the stream is a folder itself.
std::optional<Diagnostic> cannot_create(const RunFile& stream) {
    struct stat existing {};
    struct stat folder {};
    // An errno value, 0 while nothing stands in the way. errno is copied right after the call that
    // failed, before another call can change it.
    int cause = 0;
    if (::stat(stream.path.c_str(), &existing) == 0) {
        if (S_ISDIR(existing.st_mode)) {
            cause = EISDIR;
        } else if (::access(stream.path.c_str(), W_OK) != 0) {
            cause = errno;
        }
    } else if (::stat(folder_of(stream.path).c_str(), &folder) != 0) {
        cause = errno;
    } else if (!S_ISDIR(folder.st_mode)) {
        cause = ENOTDIR;
    } else if (::access(folder_of(stream.path).c_str(), W_OK) != 0) {
        cause = errno;
    }
    if (cause == 0) {
        return std::nullopt;
    }
    return Diagnostic{stream.where, "cannot write " + named(stream) + ": " + std::strerror(cause)};
}

struct Known {
    const RunFile* file;
    FileIdentity identity;
};

// `known` holds the files that `file` may not be. A file without an identity matches none of them.
std::optional<Diagnostic> clash_with(const RunFile& file, const std::vector<Known>& known) {
    const std::optional<FileIdentity> identity = identity_of(file.path);
    if (!identity || is_null_device(*identity)) {
        return std::nullopt;
    }
    for (const Known& other : known) {
        if (other.identity == *identity) {
            return Diagnostic{file.where,
                              named(file) + " and " + named(*other.file) + " are one file"};
        }
    }
    return std::nullopt;
}

}  // namespace

std::vector<RunFile> screen_files_of(const Script& script, const std::string& script_path) {
    std::vector<RunFile> files;
    for (const ScriptLine& line : script.lines) {
        const std::string where = shown_text(script_path) + ":" + std::to_string(line.line_number);
        // Commands of other kinds add nothing. Each of these three must carry a path, as it is
        // dereferenced here.
        if (const auto* screenshot = std::get_if<ScreenshotCommand>(&line.command)) {
            files.push_back({"the screenshot", *screenshot->path, where});
        } else if (const auto* text = std::get_if<TextCommand>(&line.command)) {
            files.push_back({"the text dump", *text->path, where});
        } else if (const auto* frame = std::get_if<FrameCommand>(&line.command)) {
            files.push_back({"the frame", *frame->path, where});
        }
    }
    return files;
}

std::optional<Diagnostic> check_run_files(const RunFiles& files) {
    for (const RunFile& stream : files.streams) {
        if (std::optional<Diagnostic> problem = cannot_create(stream)) {
            return problem;
        }
    }
    // Each file is compared with those it may not be: the script and the streams before it.
    std::vector<Known> known;
    // Keeps a pointer to the RunFile for the message of a later clash, so `files` must outlive
    // `known`.
    const auto remember = [&](const RunFile& file) {
        if (const std::optional<FileIdentity> identity = identity_of(file.path)) {
            known.push_back({&file, *identity});
        }
    };
    if (files.script) {
        remember(*files.script);
    }
    for (const RunFile& stream : files.streams) {
        if (std::optional<Diagnostic> problem = clash_with(stream, known)) {
            return problem;
        }
        // Remembered only after its own check; earlier, the stream would clash with itself.
        remember(stream);
    }
    for (const RunFile& screen_file : files.screen_files) {
        // Screen files are not remembered, which is what lets two of them share a path.
        if (std::optional<Diagnostic> problem = clash_with(screen_file, known)) {
            return problem;
        }
    }
    return std::nullopt;
}

}  // namespace quinzelot
