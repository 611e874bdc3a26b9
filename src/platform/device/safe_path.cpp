/*
 * Decides whether outside text may name a file below a given folder. SafeJoin first refuses by the
 * text alone, then resolves both folder and target on disk and compares the results, so that a
 * link is judged by where it leads. IsPlainName is the purely textual test for a single name.
 */
#include "platform/device/safe_path.h"

#include <system_error>

namespace arbook {

namespace {
bool HasControl(const std::string& s) {
    for (unsigned char c : s)
        if (c < 0x20 || c == 0x7f) return true;
    return false;
}
// Whether `p` is `root` or below it (both absolute and normal).
bool Within(const std::filesystem::path& root, const std::filesystem::path& p) {
    // Compares whole path parts, not characters, so "/data/apple" does not pass as being below
    // "/data/app".
    auto r = root.begin(), q = p.begin();
    for (; r != root.end(); ++r, ++q) {
        if (r->empty() && std::next(r) == root.end()) break;  // trailing separator
        if (q == p.end() || *r != *q) return false;
    }
    return true;
}
}  // namespace

bool SafeJoin(const std::filesystem::path& root, const std::string& relative, std::filesystem::path& out,
              std::string& error) {
    if (relative.empty()) {
        error = "the path is empty";
        return false;
    }
    if (HasControl(relative)) {
        error = "the path \"" + relative + "\" holds control characters";
        return false;
    }
    std::filesystem::path rel(relative);
    if (rel.is_absolute() || rel.has_root_name() || rel.has_root_directory() || relative.front() == '~') {
        error = "the path \"" + relative + "\" must be relative";
        return false;
    }
    for (const auto& part : rel)
        if (part == "..") {
            error = "the path \"" + relative + "\" may not go up with \"..\"";
            return false;
        }
    std::error_code ec;
    auto base = std::filesystem::weakly_canonical(std::filesystem::absolute(root, ec), ec);
    if (ec) {
        error = "cannot resolve the folder \"" + root.string() + "\": " + ec.message();
        return false;
    }
    // Resolves links in the part that exists; the rest may be missing, so a file about to be
    // created can be joined too.
    auto target = std::filesystem::weakly_canonical(base / rel, ec);
    if (ec) {
        error = "cannot resolve \"" + relative + "\": " + ec.message();
        return false;
    }
    // A path such as "." resolves to the folder itself and is refused as well.
    if (!Within(base, target) || target == base) {
        error = "the path \"" + relative + "\" leads outside its folder";
        return false;
    }
    // The caller gets the tidied name below the resolved folder, not the link-resolved target:
    // "a/./b" gives base/a/b.
    out = base / rel.lexically_normal();
    return true;
}

bool IsPlainName(const std::string& name, std::string* why) {
    auto fail = [&](const std::string& w) {
        if (why) *why = w;
        return false;
    };
    if (name.empty()) return fail("the name is empty");
    if (name == "." || name == "..") return fail("\"" + name + "\" is not a name");
    if (name.find('/') != std::string::npos || name.find('\\') != std::string::npos)
        return fail("the name \"" + name + "\" may not hold \"/\" or \"\\\"");
    if (HasControl(name)) return fail("the name \"" + name + "\" holds control characters");
    // Counts bytes, not characters, so a name in UTF-8 reaches the limit with fewer letters.
    if (name.size() > 255) return fail("the name is longer than 255 bytes");
    return true;
}

}  // namespace arbook
