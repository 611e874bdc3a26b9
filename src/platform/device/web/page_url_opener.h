#pragma once
// Opening web addresses from the page: a new browser tab (the book stays open in its own). Only the addresses
// IsOpenableUrl allows (http, https, mailto) go to the browser; a "javascript:" address never reaches it.
#include "platform/device/url_opener.h"

namespace arbook {

class PageUrlOpener : public UrlOpener {
public:
    bool Open(const std::string& url, std::string& error) override;
};

}  // namespace arbook
