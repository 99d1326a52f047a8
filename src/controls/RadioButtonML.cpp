#include "RadioButtonML.h"
