#pragma once

#include <cstdint>
#include <optional>

namespace vorlind {

// People double-click buttons. The second click of a double-click would run the repair again a
// moment after the first run, wiping the log of what it repaired and showing a count of 0; it
// is dropped here. Only mouse presses pass through the gate; keys press the button as always.
class DoubleClickGate {
public:
    // `interval`: the system's double-click time, in milliseconds.
    explicit DoubleClickGate(std::int64_t interval) : interval_(interval) {}

    // A mouse press that began at `time` (milliseconds, the window system's clock): whether it
    // is a press of its own, rather than the second one of a double-click, one that came within
    // the double-click time after the previous press began.
    bool pressOfItsOwn(std::int64_t time) {
        const bool own = !last_ || time - *last_ > interval_ || time < *last_;
        last_ = time;
        return own;
    }

private:
    std::int64_t interval_;
    std::optional<std::int64_t> last_;
};

}  // namespace vorlind
