#pragma once
// A small component for content designers to see what a scene does: it logs a line when it starts
// and whatever a call bound in scene data gives it.
#include <string>

#include "platform/core/component.h"

namespace arbook {

class Registry;

class LogMessage : public Behaviour {
public:
    std::string message;  // logged on the first frame when not empty
    void Start() override;
    void Say(const std::string& text);
};

void RegisterDiagnosticTypes(Registry& registry);

}  // namespace arbook
