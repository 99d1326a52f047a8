/*
 * Holds the explicit instantiation of the regular-expression engine for 8-bit characters.
 */
#include "ZelRegExprA.h"

#include "ZelRegExprT_Impl.h"

template class TRegExprT<char>;
