/*
 * The defaulted destructor deletes neither the archive nor the entry.
 */
#include "core/resources/ZipResultsBundle.h"

ZipResultsBundle::~ZipResultsBundle() = default;
