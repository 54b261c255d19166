/*
 * Fills an adventure's fields from the attributes of an XML file's root element. The file is read
 * into a buffer, parsed into a document and judged by whether a root element came out. On failure
 * it prints the reason and returns false with the fields untouched.
 */
#include "frontend/menus/Adventure.h"

#include <cstddef>
#include <iostream>

#include <tinyxml.h>

#include "core/resources/FileOps.h"
#include "core/resources/ResourceManager.h"

Adventure::~Adventure() {}

bool Adventure::load(const std::string& path)
{
    // From disk only: adventures are never taken from the archive.
    std::size_t size = 0;
    bool failed = false;
    char* text = readDiskFile(path, &size, &failed);
    TiXmlDocument document(path);
    if (text) {
        parseXmlText(document, text, size);
        // The buffer can go once it is parsed: the elements read below belong to the document.
        delete[] text;
    }
    const TiXmlElement* root = text && !document.Error() ? document.RootElement() : nullptr;
    if (!root) {
        std::cout << "Can't load save file: " << path << std::endl;
        // The line above is all the list says of a skipped file; its author needs the why.
        if (!text)
            std::cout << path << " is no adventure: the file cannot be read" << std::endl;
        else if (document.ErrorId() == TiXmlBase::TIXML_ERROR_DOCUMENT_EMPTY)
            std::cout << path << " is no adventure: the file is empty" << std::endl;
        else if (document.Error())
            std::cout << path << " is no adventure: line " << document.ErrorRow() << ": " << document.ErrorDesc()
                      << std::endl;
        else
            std::cout << path << " is no adventure: it holds no element" << std::endl;
        return false;
    }
    // The attribute's characters belong to the document, which ends with this call, so they are
    // copied into strings. A missing attribute gives null and leaves its field as it was.
    if (const char* value = root->Attribute("name"))
        name = value;
    if (const char* value = root->Attribute("startlevel"))
        startLevel = value;
    if (const char* value = root->Attribute("description"))
        description = value;
    if (const char* value = root->Attribute("introscene"))
        introScene = value;
    return true;
}
