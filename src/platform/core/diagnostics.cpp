/*
 * Logs a component's message when it starts, unless it is empty, and registers the field and Say
 * by name so scene data can use them.
 */
#include "platform/core/diagnostics.h"

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/registry.h"

namespace arbook {

void LogMessage::Start() {
    if (!message.empty()) Log::Info(message);
}

void LogMessage::Say(const std::string& text) { Log::Info(text); }

void RegisterDiagnosticTypes(Registry& registry) {
    registry.Class<LogMessage, Behaviour>("LogMessage").Field("message", &LogMessage::message).Method("Say", &LogMessage::Say);
}

}  // namespace arbook
