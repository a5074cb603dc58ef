#pragma once

#include <utility>

namespace store::fb {

// Holds one reference to a reference-counted interface (statement, cursor, metadata, builder,
// attachment, provider) and releases it when the scope ends. Calls that end the object themselves
// on success (commit, close, detach) are followed by forget().
template <typename Interface> class Ref {
public:
    Ref() = default;
    explicit Ref(Interface* pointer) : held(pointer) {}
    ~Ref() { reset(); }
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    Ref(Ref&& other) noexcept : held(std::exchange(other.held, nullptr)) {}
    Ref& operator=(Ref&& other) noexcept {
        if (this != &other) {
            reset();
            held = std::exchange(other.held, nullptr);
        }
        return *this;
    }

    Interface* get() const { return held; }
    Interface* operator->() const { return held; }
    explicit operator bool() const { return held != nullptr; }
    void reset(Interface* pointer = nullptr) {
        if (held)
            held->release();
        held = pointer;
    }
    // The object ended by itself (committed, closed, detached): nothing is left to release.
    void forget() { held = nullptr; }

private:
    Interface* held = nullptr;
};

} // namespace store::fb
