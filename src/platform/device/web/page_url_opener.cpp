#include "platform/device/web/page_url_opener.h"

#include <emscripten.h>

namespace arbook {

bool PageUrlOpener::Open(const std::string& url, std::string& error) {
    if (!IsOpenableUrl(url, &error)) return false;
    // noopener: the new tab gets no handle on the book's page. (A browser then returns no window even when it
    // opened one, so a blocked pop-up cannot be told apart.)
    EM_ASM({ window.open(UTF8ToString($0), '_blank', 'noopener'); }, url.c_str());
    return true;
}

}  // namespace arbook
