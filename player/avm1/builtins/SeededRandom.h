#pragma once

#include <cstdint>

namespace player::avm1 {

// The pseudo-random sequence the bitmap methods take their seed for
// (noise and the like): a multiplicative generator modulo 2^31 - 1, so a
// seed gives the same pixels every time it is used, as movies rely on.
class SeededRandom {
public:
    explicit SeededRandom(std::int64_t seed)
    {
        // Seeds of 0 and below fold onto the positive ones (0 plays as 1,
        // -1 as 2); the state must never be 0.
        std::int64_t s = seed <= 0 ? 1 - seed : seed;
        state_ = s % kModulus;
        if (state_ == 0) state_ = 1;
    }

    std::uint32_t next()
    {
        state_ = state_ * kMultiplier % kModulus;
        return static_cast<std::uint32_t>(state_);
    }

private:
    static constexpr std::int64_t kModulus = 2147483647;
    static constexpr std::int64_t kMultiplier = 16807;
    std::int64_t state_;
};

}  // namespace player::avm1
