#pragma once

#include "data/practice/guided_drills.h"
#include "features/practice/scenes/drill_scene.h"

// The picture of card `index` of `routine`: the rule table, then the routine's overrides.
SceneSpec sceneFor(const GuidedCard &card, const GuidedRoutine &routine, int index);
