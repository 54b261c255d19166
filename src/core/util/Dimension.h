#pragma once
#include <string>

class Dimension {
public:
    Dimension();
    Dimension(float width, float height, float depth = 0);
    virtual ~Dimension();

    virtual float getWidth() const;
    virtual float getHeight() const;
    virtual float getDepth() const;
    virtual std::string getWidthString() const;
    virtual std::string getHeightString() const;
    virtual std::string getDepthString() const;
    // "w,h,d"
    virtual std::string toString() const;
    // "w x h"
    virtual std::string toSizeString() const;
    // Two or more pieces set width and height, a third also the depth.
    virtual void fromString(const std::string& text);
    virtual void setWHD(float width, float height, float depth);
    // Depth unchanged.
    virtual void setWH(float width, float height);
    virtual void set(const Dimension& other);
    // "1024 x 768", "1024x768" and "1024 768" all work; depth unchanged.
    virtual void fromSizeString(const std::string& text);
    virtual void setWidth(float value);
    virtual void setHeight(float value);
    virtual void setDepth(float value);

    float width, height, depth;
};
