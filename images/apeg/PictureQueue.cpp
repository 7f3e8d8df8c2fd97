/*
 * Erases the entries before a cut point found by time; the frames they point to are not freed
 * here.
 */
#include "images/apeg/PictureQueue.h"

namespace apeg {

void DropPastPictures(PictureQueue& queue, std::int32_t t)
{
    if (queue.empty())
        return;
    auto last = queue.upper_bound(t);
    if (last == queue.begin())
        return;
    if (last != queue.end() && !last->second->displayable)
        --last;
    if (last == queue.begin())
        return;
    --last;
    queue.erase(queue.begin(), last);
}

} // namespace apeg
