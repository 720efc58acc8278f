#pragma once

// Quality of a chronograph recording, from its signal-to-noise ratio: how clearly
// release and impact stood out from the background.
enum class AcousticsRating { poor, fair, good, excellent };
