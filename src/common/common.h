// The common helpers of the module in one include.
#pragma once

#include "common/filehelpers.h"
#include "common/formhelpers.h"
#include "common/funcl.h"
#include "common/options.h"
#include "common/outsourced.h"
#include "common/periods.h"
#include "common/recordset.h"
#include "common/texts.h"
