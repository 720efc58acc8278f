// Paper-tear reading: one working-size photo, and a full camera photo from its JPEG bytes.
#include "common/tear_image_generator.h"
#include "features/tuning/tear_reader.h"

#include <benchmark/benchmark.h>

#include <QBuffer>

namespace {

// The image is generated before the loop, so only the reading is timed. The fletching is given the
// same three vanes as the picture.
void BM_TearReadImageWorking(benchmark::State &state)
{
    TearImageSpec spec;
    spec.tearAngleDeg = 120;
    spec.vanes = 3;
    spec.vanePhaseDeg = 10;
    spec.holeRadius = 10;
    const QImage image = generateTearImage(spec, 7);
    const Fletching fletching{3, QStringLiteral("straight"), std::nullopt};
    const TearReader reader;
    for (auto _ : state)
        benchmark::DoNotOptimize(reader.readImage(image, fletching));
}
BENCHMARK(BM_TearReadImageWorking)->Unit(benchmark::kMillisecond);

// The loop starts from encoded bytes, so decoding the JPEG is part of the measured time, unlike in
// the benchmark above.
void BM_TearReadJpeg12MP(benchmark::State &state)
{
    TearImageSpec spec;
    spec.width = 4000;
    spec.height = 3000;
    // The centre has to lie inside the frame set above: half of 4000 across and slightly above
    // half of 3000 down. A new size needs a new centre.
    spec.centreX = 2000;
    spec.centreY = 1400;
    spec.holeRadius = 80;
    spec.tearAngleDeg = 200;
    spec.vanes = 4;
    const QByteArray jpeg = jpegWithOrientationTag(generateTearImage(spec, 9));
    const Fletching fletching{4, QStringLiteral("straight"), std::nullopt};
    for (auto _ : state)
        benchmark::DoNotOptimize(TearReader::readBytes(jpeg, fletching));
}
BENCHMARK(BM_TearReadJpeg12MP)->Unit(benchmark::kMillisecond);

} // namespace
