/*
 * Gives each Object an id from one atomic counter, starting at 1.
 */
#include "platform/core/object.h"

#include <atomic>

namespace arbook {
namespace {
std::atomic<std::uint64_t> g_nextId{1};
}

Object::Object() : instanceId_(g_nextId++) {}
Object::~Object() = default;

}  // namespace arbook
