// Sparks: ten per hit, flying straight out and fading, in a fixed pool that
// nothing clears, so sparks alive at the end of a round finish in the next.
#include <cmath>

#include "game/game.h"

Particle ParticlePool[ParticlePoolSize];
int SparkImages[6];

namespace {

constexpr int SparksPerBurst = 10;
constexpr double SparkSpeed = 10;  // pixels per frame
// Pi cut after ten decimals: the directions the game has always thrown.
constexpr double CutPi = 3.1415926535;

// The first free slot, or -1 when every slot lives. Each slot examined takes
// one draw before it is tested; the free slot's draw is the direction.
int FindFreeSlot(int& direction) {
    for (int slot = 0; slot < ParticlePoolSize; slot++) {
        direction = DrawScaled(361);
        if (!ParticlePool[slot].active) return slot;
    }
    return -1;
}

// Fills every field of a slot with a new spark leaving (x, y) at
// `direction` whole degrees (0 right, 90 down).
void StartSpark(Particle& spark, int x, int y, int direction) {
    double angle = direction * CutPi / 180;
    spark.x = x;
    spark.y = y;
    spark.vx = std::cos(angle) * SparkSpeed;
    spark.vy = std::sin(angle) * SparkSpeed;
    spark.life = 5 - DrawScaled(-11);
    spark.alpha = 255;
    spark.alphaStep = 255 / spark.life;
    spark.image = 1 - DrawScaled(-5);
    spark.active = 1;
}

// One frame of one live spark: it moves before it is drawn, and the frame
// that ends its life still draws it.
void DrawSpark(Particle& spark) {
    spark.x += spark.vx;
    spark.y += spark.vy;
    if (--spark.life <= 0) spark.active = 0;
    SetBlend(BlendAlpha, spark.alpha);
    PutImage(int(spark.x), int(spark.y), SparkImages[spark.image], 1);
    SetBlend(BlendNone, 0);
    spark.alpha -= spark.alphaStep;
}

}  // namespace

int BurstSparks(int x, int y) {
    // Every spark searches from slot 0 again; a spark with no free slot is
    // dropped after its draws, and the rest of the burst still tries.
    for (int n = 0; n < SparksPerBurst; n++) {
        int direction = 0;
        int slot = FindFreeSlot(direction);
        if (slot >= 0) StartSpark(ParticlePool[slot], x, y, direction);
    }
    return 0;
}

int DrawSparks() {
    for (Particle& spark : ParticlePool)
        if (spark.active == 1) DrawSpark(spark);
    return 0;
}
