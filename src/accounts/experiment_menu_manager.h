#pragma once
// The experiment menu: its buttons load an experiment's AR scene by number ("ScienceAR_01",
// "ChemestryAR_12") or any scene by name, after the menu click sound "Item1A".
#include <string>

#include "platform/core/component.h"

namespace arbook {

class ExperimentMenuManager : public Behaviour {
public:
    void gotoARScene(int sceneNumber);
    void gotoARSceneChemestry(int sceneNumber);
    void gotoScene(const std::string& sceneName);

    // The prefix, then "0" for numbers of 9 or less, then the number in decimal.
    static std::string SceneNameFor(const std::string& prefix, int sceneNumber);
};

}  // namespace arbook
