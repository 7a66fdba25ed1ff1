// The pseudo-random engine of the maze generator and the one draw it makes of it.
//
// random_engine is xoshiro256**: 256 bits of state, 64-bit results, a period of 2^256 - 1, and
// a handful of instructions a result. It meets UniformRandomBitGenerator, so the standard
// distributions accept it too. uniform_below draws an integer uniformly from 0 .. n - 1 by
// Lemire's multiply-and-reject: no modulo bias, and as a rule one result of the engine a draw.
// Nothing here allocates or fails.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <limits>

namespace maze {

class random_engine {
public:
    using result_type = std::uint64_t;
    static constexpr result_type min() { return 0; }
    static constexpr result_type max() { return std::numeric_limits<result_type>::max(); }

    // A state spread from `seed` by splitmix64, so that neighbouring seeds give unrelated streams.
    // Example: random_engine engine(42); the same seed gives the same mazes on every run.
    explicit random_engine(std::uint64_t seed = 0) {
        for (auto& word : state_) word = splitmix64(seed);
    }

    // A state from a seed sequence such as std::seed_seq (eight 32-bit words drawn from it).
    template <class SeedSequence>
        requires requires(SeedSequence& sequence, std::uint32_t* words) { sequence.generate(words, words); }
    explicit random_engine(SeedSequence& sequence) {
        std::array<std::uint32_t, 8> words{};
        sequence.generate(words.begin(), words.end());
        for (std::size_t i = 0; i < state_.size(); ++i) {
            state_[i] = std::uint64_t{words[2 * i]} << 32 | words[2 * i + 1];
        }
        // The one state the engine cannot leave; any other will do.
        if (state_ == std::array<std::uint64_t, 4>{}) *this = random_engine();
    }

    result_type operator()() {
        const std::uint64_t result = std::rotl(state_[1] * 5, 7) * 9;
        const std::uint64_t shifted = state_[1] << 17;
        state_[2] ^= state_[0];
        state_[3] ^= state_[1];
        state_[1] ^= state_[2];
        state_[0] ^= state_[3];
        state_[2] ^= shifted;
        state_[3] = std::rotl(state_[3], 45);
        return result;
    }

    friend bool operator==(const random_engine&, const random_engine&) = default;

private:
    static std::uint64_t splitmix64(std::uint64_t& x) {
        std::uint64_t z = (x += 0x9E3779B97F4A7C15);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EB;
        return z ^ (z >> 31);
    }

    std::array<std::uint64_t, 4> state_;
};

// An integer drawn uniformly from 0 .. n - 1 (n >= 1) out of the upper 32 bits of `engine`'s
// 64-bit results. The product of those bits and n falls in n equal bands of 2^32; the few
// products whose low half is below 2^32 mod n would make the bands unequal and are drawn again.
template <class Engine>
    requires(Engine::min() == 0 && Engine::max() == std::numeric_limits<std::uint64_t>::max())
std::uint32_t uniform_below(Engine& engine, std::uint32_t n) {
    std::uint64_t product = (static_cast<std::uint64_t>(engine()) >> 32) * n;
    auto low = static_cast<std::uint32_t>(product);
    if (low < n) {
        const std::uint32_t rejected = (0U - n) % n;  // 2^32 mod n
        while (low < rejected) {
            product = (static_cast<std::uint64_t>(engine()) >> 32) * n;
            low = static_cast<std::uint32_t>(product);
        }
    }
    return static_cast<std::uint32_t>(product >> 32);
}

}  // namespace maze
