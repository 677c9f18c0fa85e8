#pragma once

#include <memory>
#include <vector>

#include "child_process.h"

namespace e2e {

// A loaded machine, on which races show: one busy loop for every core but
// one, for as long as the object lives.
class BusyCores {
public:
    BusyCores();
    int Loops() const { return static_cast<int>(loops_.size()); }

private:
    std::vector<std::unique_ptr<ChildProcess>> loops_;
};

}  // namespace e2e
