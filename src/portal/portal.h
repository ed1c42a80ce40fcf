// Portal integration, locks, printing and lookups in one include.
#pragma once

#include "portal/filtercallback.h"
#include "portal/gate.h"
#include "portal/gridprint.h"
#include "portal/handle.h"
#include "portal/hosting.h"
#include "portal/lookups.h"
#include "portal/printsettings.h"
#include "portal/templates.h"
