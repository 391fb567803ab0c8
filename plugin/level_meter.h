#pragma once

// Peak meter ballistics: the level jumps up to a new peak at once and falls by 30 dB per second of audio,
// never below -120 dB. A peak at or below 1e-6 (or not finite) counts as -120 dB. A rate <= 0 counts as 48000.
void UpdateLevelMeter(float& levelDb, float peak, int nFrames, double sampleRate);

constexpr float kMeterFloorDb = -120.0f;
