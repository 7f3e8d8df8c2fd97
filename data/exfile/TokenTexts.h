#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace exfile {

// The texts the tokens of one list view, where they are not the caller's
// text: the files read, and the strings made while tokenizing and
// rewriting. A kept text never moves, not even when another store's texts
// are adopted, so views of it stay valid as long as the store.
class CTokenTexts {
public:
    std::string_view Keep(std::string text)
    {
        return *m_texts.emplace_back(std::make_unique<std::string>(std::move(text)));
    }
    // A token's written form, once it is rewritten.
    const std::string_view& KeepView(std::string_view view)
    {
        return *m_views.emplace_back(std::make_unique<std::string_view>(view));
    }
    void Adopt(CTokenTexts& other)
    {
        for (auto& text : other.m_texts)
            m_texts.push_back(std::move(text));
        for (auto& view : other.m_views)
            m_views.push_back(std::move(view));
        other.m_texts.clear();
        other.m_views.clear();
    }

private:
    std::vector<std::unique_ptr<std::string>> m_texts;
    std::vector<std::unique_ptr<std::string_view>> m_views;
};

} // namespace exfile
