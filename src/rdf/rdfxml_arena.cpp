/*
 * Hands out byte ranges from a list of blocks, each stamped with a rising serial. A mark taken
 * before building a tree lets ReleaseBefore drop every block older than the one current at that
 * mark. Blocks of the plain size are kept as spares for reuse.
 */
#include <algorithm>
#include <cstring>

#include "rdf/rdfxml_tree.h"

namespace trivanta::rdfxml {

char* TXmlArena::Allocate(std::size_t size, std::size_t align) {
    if (!FBlocks.empty()) {
        TBlock& tail = FBlocks.back();
        // Rounds Used up to the alignment, which must be a power of two: Used 5 with align 8
        // starts at 8.
        const std::size_t start = (tail.Used + align - 1) & ~(align - 1);
        if (start + size <= tail.Size) {
            tail.Used = start + size;
            return tail.Data.get() + start;
        }
    }
    TBlock block;
    // A spare has kBlockSize bytes, so it is reused only when the request plus its alignment
    // padding fits. Larger requests get a block of their own size.
    if (size + align <= kBlockSize && !FSpare.empty()) {
        block = std::move(FSpare.back());
        FSpare.pop_back();
    } else {
        block.Size = std::max(kBlockSize, size + align);
        block.Data.reset(new char[block.Size]);  // not cleared: every byte is written before use
    }
    block.Serial = FNextSerial++;
    block.Used = 0;
    FBlocks.push_back(std::move(block));
    // The retry fits in the new tail block, since that block holds at least size plus align bytes.
    return Allocate(size, align);
}

namespace {

// Empty views may have no data at all, which memcpy must not see.
char* Put(char* into, std::string_view text) {
    if (!text.empty()) {
        std::memcpy(into, text.data(), text.size());
    }
    return into + text.size();
}

}  // namespace

std::string_view TXmlArena::Copy(std::string_view text) {
    if (text.empty()) {
        return {};
    }
    char* data = Allocate(text.size(), 1);
    Put(data, text);
    return {data, text.size()};
}

std::string_view TXmlArena::Join(std::string_view first, std::string_view second) {
    char* data = Allocate(first.size() + second.size() + 1, 1);
    Put(Put(data, first), second);
    return {data, first.size() + second.size()};
}

std::string_view TXmlArena::Join(std::string_view first, char middle, std::string_view second) {
    char* data = Allocate(first.size() + second.size() + 1, 1);
    *Put(data, first) = middle;
    Put(data + first.size() + 1, second);
    return {data, first.size() + 1 + second.size()};
}

TXmlArena::TMark TXmlArena::Mark() const {
    // The mark is the serial of the current tail block, so that block and all later ones survive
    // ReleaseBefore.
    return TMark{FBlocks.empty() ? FNextSerial : FBlocks.back().Serial};
}

// Large blocks go back to the system, so one huge text does not stay.
void TXmlArena::ReleaseBefore(TMark mark) {
    while (!FBlocks.empty() && FBlocks.front().Serial < mark.Block) {
        if (FBlocks.front().Size == kBlockSize && FSpare.size() < kMaxSpare) {
            FSpare.push_back(std::move(FBlocks.front()));
        }
        FBlocks.pop_front();
    }
}

void TXmlArena::Clear() {
    // No block has a serial as high as FNextSerial, so every block is released.
    ReleaseBefore(TMark{FNextSerial});
}

}  // namespace trivanta::rdfxml
