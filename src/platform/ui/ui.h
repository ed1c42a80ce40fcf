// The headless forms toolkit in one include.
#pragma once

#include "platform/ui/control.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "platform/ui/grid.h"
#include "platform/ui/interactions.h"
#include "platform/ui/render.h"
