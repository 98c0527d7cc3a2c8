#pragma once

#include <exception>

// Ends an action after the window has told the user why; the event guard shows nothing for it.
class SilentAbort : public std::exception {
public:
    const char* what() const noexcept override { return "Operation aborted"; }
};

[[noreturn]] inline void Abort() {
    throw SilentAbort();
}
