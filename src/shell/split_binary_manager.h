#pragma once
// Installs the tracker data sets that ship in the package into the persistent data folder
// ("Vuforia/NAME.dat" then "Vuforia/NAME.xml" for each name), then loads the next scene. A file that
// cannot be read stops the installation: its source, target and error stay on screen.
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/routines/routine.h"

namespace arbook {

class TextMesh;

class SplitBinaryManager : public Behaviour {
public:
    // ---- designer-set ----
    std::vector<std::string> dataFileName;
    std::string sceneName;
    Ref<TextMesh> uriText, targetFilePathText, errorText;

    void Start() override;

    // "Vuforia/N.dat", "Vuforia/N.xml" for each name, in order.
    std::vector<std::string> RelativePaths() const;

private:
    Routine Install();
    void ShowFailure(const std::string& source, const std::string& target, const std::string& error);
};

}  // namespace arbook
