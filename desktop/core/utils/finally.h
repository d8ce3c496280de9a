#pragma once
// Runs its function at the end of a block whatever happens: the restores
// of a save (options, flags, the error list) that must run on every path.

namespace fiscal::core {

template <class F>
struct Finally {
    F f;
    ~Finally() { f(); }
};
template <class F>
Finally(F) -> Finally<F>;

}  // namespace fiscal::core
