/*
 * Compresses 16-bit PCM to G.722 at 48 kbit/s, three bytes for every eight samples. Encode cuts
 * the input into groups, and EncodePair splits each sample pair into a lower and a higher band and
 * quantises each band's difference from its prediction. AdaptScale and Adapt then update the band
 * from the quantised value alone, which a decoder can repeat, so both sides stay in step. The
 * state runs on from call to call; Reset begins a new stream.
 */
#include "talk/zevotalk/G722Encoder.h"

#include <cstring>

namespace {

// Half of a symmetric 24-tap filter; EncodePair reads it forwards for one sum and backwards for
// the other. The values add up to 4096.
const int kQmf[12] = {3, -11, 12, 32, -210, 951, 3876, -805, 362, -156, 53, -11};
// Decision levels, scaled by the step size before use. The search reads entries 1 to 29.
const int kQ6[32] = {0,   35,  72,  110,  150,  190,  233,  276,  323,  370,  422,  473,  530,  587,  650, 714,
                     786, 858, 940, 1023, 1121, 1219, 1339, 1458, 1612, 1765, 1980, 2195, 2557, 2919, 0,   0};
const int kIln[32] = {0,  63, 62, 31, 30, 29, 28, 27, 26, 25, 24, 23, 22, 21, 20, 19,
                      18, 17, 16, 15, 14, 13, 12, 11, 10, 9,  8,  7,  6,  5,  4,  0};
const int kIlp[32] = {0,  61, 60, 59, 58, 57, 56, 55, 54, 53, 52, 51, 50, 49, 48, 47,
                      46, 45, 44, 43, 42, 41, 40, 39, 38, 37, 36, 35, 34, 33, 32, 0};
const int kWl[8] = {-60, -30, 58, 172, 334, 538, 1198, 3042};
const int kRl42[16] = {0, 7, 6, 5, 4, 3, 2, 1, 7, 6, 5, 4, 3, 2, 1, 0};
const int kIlb[32] = {2048, 2093, 2139, 2186, 2233, 2282, 2332, 2383, 2435, 2489, 2543, 2599, 2656, 2714, 2774, 2834,
                      2896, 2960, 3025, 3091, 3158, 3228, 3298, 3371, 3444, 3520, 3597, 3676, 3756, 3838, 3922, 4008};
const int kQm4[16] = {0,     -20456, -12896, -8968, -6288, -4240, -2584, -1200,
                      20456, 12896,  8968,   6288,  4240,  2584,  1200,  0};
const int kQm2[4] = {-7408, -1616, 7408, 1616};
const int kIhn[3] = {0, 1, 0};
const int kIhp[3] = {0, 3, 2};
const int kWh[3] = {0, -214, 798};
const int kRh2[4] = {2, 1, 2, 1};

int Saturate(int value) {
    if (value > 32767) return 32767;
    if (value < -32768) return -32768;
    return value;
}

// The scale factor from its logarithm (SCALEL/SCALEH).
int StepSize(int nb, int shift) {
    // Bits 6-10 of nb pick the table entry and the bits above are a power of two, so 2048 more
    // doubles the step. With nb 0, shift 8 gives (2048 >> 8) << 2 = 32 and shift 10 gives 8, the
    // values Reset stores.
    int wd1 = (nb >> 6) & 31;
    int wd2 = shift - (nb >> 11);
    // Near the limits wd2 turns negative: nb 18432 with shift 8 gives -1, hence a left shift and a
    // step of 16384.
    int wd3 = wd2 < 0 ? kIlb[wd1] << -wd2 : kIlb[wd1] >> wd2;
    return wd3 << 2;
}

}  // namespace

CG722Encoder::CG722Encoder() { Reset(); }

void CG722Encoder::Reset() {
    std::memset(m_x, 0, sizeof m_x);
    std::memset(m_band, 0, sizeof m_band);
    m_band[0].det = 32;
    m_band[1].det = 8;
}

// Blocks 3L/3H: the scale factor's logarithm with leakage 127/128, limited,
// and the step size that follows from it.
void CG722Encoder::AdaptScale(Band& band, int increment, int limit, int shift) {
    band.nb = ((band.nb * 127) >> 7) + increment;
    if (band.nb < 0) band.nb = 0;
    if (band.nb > limit) band.nb = limit;
    band.det = StepSize(band.nb, shift);
}

// Block 4: reconstruction, pole and zero predictor updates, prediction.
void CG722Encoder::Adapt(Band& band, int d) {
    int sg[7];
    // s and sz still hold the prediction made for this sample; they are replaced only at the end.
    band.d[0] = d;
    band.r[0] = Saturate(band.s + d);
    band.p[0] = Saturate(band.sz + d);

    // UPPOL2
    for (int i = 0; i < 3; ++i) sg[i] = band.p[i] >> 15;
    // Signs are 0 or -1 after the shift by 15. The second pole coefficient steps by 128 either
    // way, leaks by 127/128 and stays within 12288 of zero.
    int wd1 = Saturate(band.a[1] * 4);
    int wd2 = sg[0] == sg[1] ? -wd1 : wd1;
    if (wd2 > 32767) wd2 = 32767;
    int wd3 = (wd2 >> 7) + (sg[0] == sg[2] ? 128 : -128);
    wd3 += (band.a[2] * 32512) >> 15;
    if (wd3 > 12288) wd3 = 12288;
    if (wd3 < -12288) wd3 = -12288;
    band.ap[2] = wd3;

    // UPPOL1
    wd1 = sg[0] == sg[1] ? 192 : -192;
    wd2 = (band.a[1] * 32640) >> 15;
    band.ap[1] = Saturate(wd1 + wd2);
    // The first coefficient's bound depends on the second, so that one is computed first: ap[2] =
    // 12288 leaves 3072. This keeps the pole predictor stable.
    wd3 = Saturate(15360 - band.ap[2]);
    if (band.ap[1] > wd3) band.ap[1] = wd3;
    if (band.ap[1] < -wd3) band.ap[1] = -wd3;

    // UPZERO
    wd1 = d == 0 ? 0 : 128;
    sg[0] = d >> 15;
    for (int i = 1; i < 7; ++i) {
        sg[i] = band.d[i] >> 15;
        // Equal signs raise the coefficient by 128 and unequal ones lower it; a zero difference
        // leaves only the 255/256 leakage.
        wd2 = sg[i] == sg[0] ? wd1 : -wd1;
        wd3 = (band.b[i] * 32640) >> 15;
        band.bp[i] = Saturate(wd2 + wd3);
    }

    // DELAYA
    for (int i = 6; i > 0; --i) {
        // Counting down moves each old value before it is overwritten.
        band.d[i] = band.d[i - 1];
        band.b[i] = band.bp[i];
    }
    for (int i = 2; i > 0; --i) {
        band.r[i] = band.r[i - 1];
        band.p[i] = band.p[i - 1];
        band.a[i] = band.ap[i];
    }

    // FILTEP
    wd1 = Saturate(band.r[1] + band.r[1]);
    // Samples are doubled because 16384 stands for 1.0: 1000 becomes 2000, and 2000 * 16384 >> 15
    // is 1000 again.
    wd1 = (band.a[1] * wd1) >> 15;
    wd2 = Saturate(band.r[2] + band.r[2]);
    wd2 = (band.a[2] * wd2) >> 15;
    band.sp = Saturate(wd1 + wd2);

    // FILTEZ
    int sz = 0;
    for (int i = 6; i > 0; --i) {
        wd1 = Saturate(band.d[i] + band.d[i]);
        sz += (band.b[i] * wd1) >> 15;
    }
    band.sz = Saturate(sz);

    // PREDIC
    band.s = Saturate(band.sp + band.sz);
}

uint8_t CG722Encoder::EncodePair(int16_t first, int16_t second) {
    // Transmit QMF: one lower and one higher sub-band sample per input pair.
    std::memmove(m_x, m_x + 2, 22 * sizeof m_x[0]);
    m_x[22] = first;
    m_x[23] = second;
    int sumEven = 0, sumOdd = 0;
    for (int i = 0; i < 12; ++i) {
        // For a steady input of 1000 both sums are 4096000, so xlow is 500 and xhigh 0.
        sumOdd += m_x[2 * i] * kQmf[i];
        sumEven += m_x[2 * i + 1] * kQmf[11 - i];
    }
    int xlow = (sumEven + sumOdd) >> 14;
    int xhigh = (sumEven - sumOdd) >> 14;

    // Lower band: 6-bit quantiser; only the 4-bit code feeds the predictor.
    Band& low = m_band[0];
    int el = Saturate(xlow - low.s);
    // Folds negatives onto the same levels: -1 becomes 0 and -5 becomes 4.
    int wd = el >= 0 ? el : -(el + 1);
    int i = 1;
    for (; i < 30; ++i)
        if (wd < (kQ6[i] * low.det) >> 12) break;
    // With det 32 and el 1 the search stops at i = 7: code 55, ril 13, dlow 2.
    int ilow = el < 0 ? kIln[i] : kIlp[i];
    int ril = ilow >> 2;
    int dlow = (low.det * kQm4[ril]) >> 15;
    // Comes after dlow, which needs the step size the code was chosen with.
    AdaptScale(low, kWl[kRl42[ril]], 18432, 8);
    Adapt(low, dlow);

    // Higher band: 2-bit quantiser.
    Band& high = m_band[1];
    int eh = Saturate(xhigh - high.s);
    wd = eh >= 0 ? eh : -(eh + 1);
    int mih = wd >= (564 * high.det) >> 12 ? 2 : 1;
    int ihigh = eh < 0 ? kIhn[mih] : kIhp[mih];
    int dhigh = (high.det * kQm2[ihigh]) >> 15;
    AdaptScale(high, kWh[kRh2[ihigh]], 22528, 10);
    Adapt(high, dhigh);

    // The lower code's two low bits give way to the higher band: 55 & 0x3C is 52, and with ihigh 3
    // the word is 55.
    return static_cast<uint8_t>((ilow & 0x3C) | ihigh);
}

size_t CG722Encoder::Encode(const uint8_t* pcm, size_t bytes, uint8_t* out) {
    // A rest shorter than 16 bytes is dropped, not kept for the next call.
    const size_t groups = bytes / 16;
    for (size_t g = 0; g < groups; ++g) {
        uint8_t w[4];
        for (int k = 0; k < 4; ++k) {
            const uint8_t* at = pcm + g * 16 + k * 4;
            auto first = static_cast<int16_t>(at[0] | (at[1] << 8));
            auto second = static_cast<int16_t>(at[2] | (at[3] << 8));
            w[k] = EncodePair(first, second);
        }
        uint8_t* o = out + g * 3;
        // Four 6-bit words fill 24 bits; the casts cut off what continues in the next byte.
        o[0] = static_cast<uint8_t>(w[0] | (w[1] << 6));
        o[1] = static_cast<uint8_t>((w[1] >> 2) | (w[2] << 4));
        o[2] = static_cast<uint8_t>((w[2] >> 4) | (w[3] << 2));
    }
    return groups * 3;
}
