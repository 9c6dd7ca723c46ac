/*
 * Resizes the three planes with libyuv in one or two passes. ExactReduction picks a whole factor,
 * the first pass averages into m_reduced by it, and the second goes from there to the target. When
 * no factor fits, or the factor alone reaches the target, the single pass reads the caller's
 * planes directly.
 */
#include "display/PlanarScaler.h"

#include <libyuv/planar_functions.h>
#include <libyuv/scale.h>

namespace {

// The exact factor (4, 2; 1 for none) to average the picture down by first.
int ExactReduction(int width, int height, int outWidth, int outHeight) {
    // The larger factor is tried first: 1920 x 1080 to 478 x 268 takes 4, as both sides divide by
    // 8 and 480 x 270 still covers the target.
    for (int factor : {4, 2}) {
        // Whole chroma samples at the reduced size too; still no smaller than the target.
        const bool exact = width % (2 * factor) == 0 && height % (2 * factor) == 0;
        // For a 640 x 360 target a quarter (480 x 270) would be too small, so 2 is chosen, giving
        // 960 x 540.
        if (exact && width / factor >= outWidth && height / factor >= outHeight) return factor;
    }
    return 1;
}

}  // namespace

bool CPlanarScaler::Scale(const uint8_t* const planes[3], const int strides[3], int width, int height,
                          uint8_t* const out[3], const int outStrides[3], int outWidth, int outHeight) {
    if (width < 1 || height < 1 || outWidth < 1 || outHeight < 1) return false;
    if (width == outWidth && height == outHeight)
        return libyuv::I420Copy(planes[0], strides[0], planes[1], strides[1], planes[2], strides[2], out[0],
                                outStrides[0], out[1], outStrides[1], out[2], outStrides[2], width, height) == 0;
    const int factor = ExactReduction(width, height, outWidth, outHeight);
    const uint8_t* from[3] = {planes[0], planes[1], planes[2]};
    int fromStrides[3] = {strides[0], strides[1], strides[2]};
    int fromWidth = width, fromHeight = height;
    // When the factor lands on the target, as 1920 x 1080 to 480 x 270 does, the last call makes
    // that exact step itself and the intermediate picture is spared.
    if (factor > 1 && (width / factor != outWidth || height / factor != outHeight)) {
        if (!m_reduced.Resize(width / factor, height / factor)) return false;
        const int luma = m_reduced.LumaStride(), chroma = m_reduced.ChromaStride();
        if (libyuv::I420Scale(planes[0], strides[0], planes[1], strides[1], planes[2], strides[2], width, height,
                              m_reduced.WritableY(), luma, m_reduced.WritableU(), chroma, m_reduced.WritableV(), chroma,
                              m_reduced.Width(), m_reduced.Height(), libyuv::kFilterBox) != 0)
            return false;
        from[0] = m_reduced.Y();
        from[1] = m_reduced.U();
        from[2] = m_reduced.V();
        fromStrides[0] = luma;
        fromStrides[1] = fromStrides[2] = chroma;
        fromWidth = m_reduced.Width();
        fromHeight = m_reduced.Height();
    }
    // Here from names either the caller's planes or m_reduced, with the strides and size that
    // belong to it.
    return libyuv::I420Scale(from[0], fromStrides[0], from[1], fromStrides[1], from[2], fromStrides[2], fromWidth,
                             fromHeight, out[0], outStrides[0], out[1], outStrides[1], out[2], outStrides[2], outWidth,
                             outHeight, libyuv::kFilterBox) == 0;
}
