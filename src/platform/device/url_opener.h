#pragma once
// Opening web addresses. Only http, https and mailto addresses are handed on; the system opener
// starts "xdg-open" with the address as its one argument (no shell sees it).
#include <memory>
#include <string>
#include <vector>

namespace arbook {

// An address that may be opened: scheme http or https with a host, or mailto; no control characters;
// at most 2048 bytes. False with the reason otherwise.
bool IsOpenableUrl(const std::string& url, std::string* why = nullptr);

class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    // Hand the address over; false with the reason when that failed.
    virtual bool Open(const std::string& url, std::string& error) = 0;
};

// Keeps the addresses (the test backend).
class RecordingUrlOpener : public UrlOpener {
public:
    bool Open(const std::string& url, std::string&) override {
        opened.push_back(url);
        return true;
    }
    std::vector<std::string> opened;
};

// Runs a program (by default "xdg-open", found on PATH) with the address as its only argument.
class SystemUrlOpener : public UrlOpener {
public:
    explicit SystemUrlOpener(std::string program = "xdg-open") : program_(std::move(program)) {}
    bool Open(const std::string& url, std::string& error) override;

private:
    std::string program_;
};

}  // namespace arbook
