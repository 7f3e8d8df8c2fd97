/*
 * Keeps a table in one value-initialised heap block plus an array of row starts, so numbers begin
 * at zero and table[i][j] is two plain lookups without range checks.
 */
#pragma once

#include <cstddef>
#include <memory>

namespace graph {

// A table of rows x columns values in one block, reached row by row.
template <class T>
class CArray2D {
public:
    CArray2D(int rows, int columns)
        : m_block(std::make_unique<T[]>(static_cast<std::size_t>(rows) * columns)),
          m_rows(std::make_unique<T*[]>(rows)),
          m_rowCount(rows),
          m_columnCount(columns)
    {
        // These pointers stay valid when the array is moved, because the heap block itself stays
        // put.
        for (int i = 0; i < rows; ++i)
            m_rows[i] = m_block.get() + static_cast<std::size_t>(i) * columns;
    }

    T* operator[](int row) { return m_rows[row]; }
    const T* operator[](int row) const { return m_rows[row]; }
    int GetRowCount() const { return m_rowCount; }
    int GetColumnCount() const { return m_columnCount; }

private:
    std::unique_ptr<T[]> m_block;
    std::unique_ptr<T*[]> m_rows;
    int m_rowCount;
    int m_columnCount;
};

} // namespace graph
