#pragma once

namespace partsengine {

class CConstructionSprite;

// What a widget last drew into one of its construction sprites as a plain
// picture of its own (no file behind it): the sprite and the size. A
// widget rebuilt for a new scroll position then leaves the pictures whose
// size did not change as they are, instead of building their programs
// again.
class CPlainPictureKeeper {
public:
    // Whether the sprite must be drawn for the size: false while it shows
    // what it was last drawn with here. Null needs nothing.
    bool Needs(const CConstructionSprite* sprite, int width, int height) const
    {
        return sprite && !(sprite == m_sprite && width == m_width && height == m_height);
    }
    // After the drawing; a picture that got no surface is drawn again the
    // next time it is asked for.
    void Drawn(const CConstructionSprite* sprite, int width, int height, bool made)
    {
        m_sprite = made ? sprite : nullptr;
        m_width = width;
        m_height = height;
    }
    // Something else took the sprite's place (a picture of a file).
    void Forget() { m_sprite = nullptr; }

private:
    const CConstructionSprite* m_sprite = nullptr;
    int m_width = 0;
    int m_height = 0;
};

} // namespace partsengine
