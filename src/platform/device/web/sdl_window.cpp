// In the browser the page's canvas is the window (canvas_window.h): there is no desktop display for SDL2.
#include "platform/device/sdl_window.h"

namespace arbook {

bool SdlWindow::DisplayAvailable() { return false; }

std::unique_ptr<SdlWindow> SdlWindow::Open(const std::string&, int, int, std::string& error) {
    error = "no desktop window in the browser (the page's canvas is the window)";
    return nullptr;
}

SdlWindow::~SdlWindow() = default;
bool SdlWindow::PollEvent(WindowEvent&) { return false; }
void SdlWindow::Present() {}
bool SdlWindow::ShownFrame(std::vector<Color32>&, int&, int&) const { return false; }

}  // namespace arbook
