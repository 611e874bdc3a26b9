#pragma once
// Text resources by name: content/resources/NAME.txt (or .json, .bytes, or NAME itself when it carries an
// extension). Names may hold folders ("planets/Mars") but cannot leave the resources folder.
#include <string>

#include "platform/core/asset.h"

namespace arbook {

class Resources {
public:
    // The resource, or none when there is no such resource (nothing is logged; a name that would leave
    // the folder logs a warning).
    static Ref<TextAsset> LoadText(const std::string& name);
};

}  // namespace arbook
