#pragma once

namespace player::sound {

// How loud a sound plays in each speaker, as script sets it: a volume in
// percent, a pan from -100 (left only) to 100 (right only), and the four
// percentages of the channel matrix (ll: left input to the left speaker,
// lr: left input to the right speaker, rr and rl likewise). Volume, pan and
// matrix are kept apart because script reads each back as it was set.
struct SoundTransform {
    double volume = 100.0;
    double pan = 0.0;
    double ll = 100.0;
    double lr = 0.0;
    double rr = 100.0;
    double rl = 0.0;
    bool operator==(const SoundTransform&) const = default;
};

// Gains from the two input channels to the two speakers.
struct GainMatrix {
    float ll = 1.0f;  // left in -> left out
    float rl = 0.0f;  // right in -> left out
    float lr = 0.0f;  // left in -> right out
    float rr = 1.0f;  // right in -> right out

    static GainMatrix from(const SoundTransform& t)
    {
        double left = t.pan > 0 ? (100.0 - t.pan) / 100.0 : 1.0;
        double right = t.pan < 0 ? (100.0 + t.pan) / 100.0 : 1.0;
        double v = t.volume / 100.0;
        return {static_cast<float>(v * left * t.ll / 100.0), static_cast<float>(v * left * t.rl / 100.0),
                static_cast<float>(v * right * t.lr / 100.0), static_cast<float>(v * right * t.rr / 100.0)};
    }

    // This matrix applied after `inner`.
    GainMatrix after(const GainMatrix& inner) const
    {
        return {ll * inner.ll + rl * inner.lr, ll * inner.rl + rl * inner.rr,
                lr * inner.ll + rr * inner.lr, lr * inner.rl + rr * inner.rr};
    }
};

}  // namespace player::sound
