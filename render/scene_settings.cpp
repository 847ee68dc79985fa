/*
 * Defines the one settings object, starting from its member initialisers.
 */
#include "render/scene_settings.h"

SceneSettings sceneSettings;
