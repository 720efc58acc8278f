// The on-device arrow finder on generated 6-arrow photos at 1, 12 and 48 MP (one
// thread), and the hosted path's photo preparation of a 12 MP JPEG.
#include "common/arrow_photo_generator.h"
#include "features/scoring/arrow_detection/arrow_detection.h"
#include "features/scoring/arrow_detection/arrow_vision_service.h"

#include <benchmark/benchmark.h>

#include <QBuffer>

namespace {

// An equal minimum and maximum ask for exactly six arrows, and the fixed seed keeps the request
// the same from run to run, so timings of one size can be compared.
ArrowPhoto sixArrows(int width, int height)
{
    ArrowPhotoSpec spec;
    spec.width = width;
    spec.height = height;
    spec.minArrows = 6;
    spec.maxArrows = 6;
    spec.noiseSigma = 4;
    spec.seed = 11;
    return generateArrowPhoto(spec);
}

void BM_ArrowDetect(benchmark::State &state)
{
    const int width = int(state.range(0));
    // The height is three quarters of the width: 1155 gives 866 rows by integer division, 4000
    // gives 3000 and 8000 gives 6000. The photo is generated before the loop, so only the
    // detection is timed.
    const ArrowPhoto photo = sixArrows(width, width * 3 / 4);
    for (auto _ : state)
        benchmark::DoNotOptimize(
            detectArrowShafts(photo.image, photo.centre, photo.shaftLength, photo.shaftWidth, photo.radius));
}
// 1, 12 and 48 MP.
BENCHMARK(BM_ArrowDetect)->Arg(1155)->Arg(4000)->Arg(8000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ArrowVisionPrepare12MP(benchmark::State &state)
{
    const ArrowPhoto photo = sixArrows(4000, 3000);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    // The buffer has to be open for writing before the save, which then fills the byte array
    // behind it.
    buffer.open(QIODevice::WriteOnly);
    photo.image.save(&buffer, "JPEG", 90);
    for (auto _ : state)
        benchmark::DoNotOptimize(ArrowVisionService::_prepare(jpeg));
}
BENCHMARK(BM_ArrowVisionPrepare12MP)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
