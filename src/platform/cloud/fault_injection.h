#pragma once
// A backend for tests that wraps another one and makes chosen calls fail or end cancelled before
// they reach it: "the next N writes fault", "the next query is cancelled".
#include <memory>
#include <mutex>
#include <string>

#include "platform/cloud/service.h"

namespace arbook::cloud {

enum class FaultKind { Fault, Cancel };
enum class FaultScope { AllCalls, Writes, Queries };

class FaultInjectionBackend : public Backend, public std::enable_shared_from_this<FaultInjectionBackend> {
public:
    explicit FaultInjectionBackend(std::shared_ptr<Backend> inner) : inner_(std::move(inner)) {}

    // The next `count` calls within `scope`, over every connection of this backend, end faulted
    // (with `message`, or a default text) or cancelled; calls outside the scope pass through.
    void InjectNext(int count, FaultKind kind, FaultScope scope = FaultScope::AllCalls, std::string message = "");
    void Clear();
    int Remaining() const;

    std::unique_ptr<Service> Connect(const AppOptions& options) override;
    bool Remote() const override { return remote_ || inner_->Remote(); }
    // Makes the wrapped backend count as one across a network (for tests of the local write queue).
    void ActAsRemote() { remote_ = true; }

    // Called by the wrapped connections with the kind of the call (AllCalls: neither a write nor a
    // query): throws if this call is one to spoil.
    void Intercept(FaultScope call);

private:
    std::shared_ptr<Backend> inner_;
    mutable std::mutex mutex_;
    int remaining_ = 0;
    FaultKind kind_ = FaultKind::Fault;
    FaultScope scope_ = FaultScope::AllCalls;
    std::string message_;
    bool remote_ = false;
};

}  // namespace arbook::cloud
