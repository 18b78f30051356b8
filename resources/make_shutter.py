#!/usr/bin/env python3
"""Writes Shutter.wav: a short synthesized camera-shutter click (two damped noise bursts)."""
import math
import random
import struct
import sys
import wave

RATE = 22050


def burst(start, length, decay, gain, rng):
    out = []
    for i in range(length):
        t = i / RATE
        env = math.exp(-t * decay)
        tone = math.sin(2 * math.pi * 2400 * t) * 0.3
        out.append((start + i, gain * env * (rng.uniform(-1.0, 1.0) * 0.7 + tone)))
    return out


def main(path):
    rng = random.Random(7)
    total = int(RATE * 0.18)
    samples = [0.0] * total
    for pos, value in burst(0, int(RATE * 0.05), 90.0, 0.9, rng) + burst(int(RATE * 0.07), int(RATE * 0.08), 60.0, 0.7, rng):
        if pos < total:
            samples[pos] += value
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(b"".join(struct.pack("<h", int(max(-1.0, min(1.0, s)) * 32767)) for s in samples))


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "Shutter.wav")
