#pragma once
// Random numbers from one process-wide generator of integers 0 to 32767:
// uniform values in [0, 1), Gaussian values as a sum of twelve uniform
// values, seeding and a shuffle. The first draw seeds the generator from the
// process id unless it was seeded (or its auto seed disabled) before.

double axRandUniform(void);
double axRand(void);
float axRandUniformF(void);
float axRandF(void);
double axRandGauss(double mean, double sd);
float axRandGaussF(float mean, float sd);
void axSetRandGaussMode(int flag);
int axSetRandSeed(unsigned int seed);
void axDisableRandAutoSeed(void);
void axRandSort(void *data, int count, int size);
