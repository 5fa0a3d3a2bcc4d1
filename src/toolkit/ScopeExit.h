// Runs a function when a scope ends, also through an exception.
#pragma once

namespace cv3::compress_detail {

template <typename Fn>
struct OnExit {
    Fn f;
    ~OnExit() { f(); }
};
template <typename Fn>
OnExit(Fn) -> OnExit<Fn>;

}  // namespace cv3::compress_detail
