#pragma once

class ZipFile;
class ZipEntry;

// The answer of an archive lookup. Owns neither pointer; the caller deletes the bundle.
class ZipResultsBundle {
public:
    ZipResultsBundle(ZipFile* zip, ZipEntry* entry) : zip(zip), entry(entry) {}
    virtual ~ZipResultsBundle();

    ZipFile* zip = nullptr;
    ZipEntry* entry = nullptr;
};
