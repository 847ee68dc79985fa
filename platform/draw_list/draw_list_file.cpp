// The draw list's file: "VDRAWLS1", then every vector of the list in the
// order of the record, each as a 64-bit count and its elements field by field,
// numbers little-endian as the machine keeps them. The reader checks every
// count against the bytes left and every index against the vector it names.
#include "platform/draw_list/draw_list.h"

#include "platform/file/regular_file.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <type_traits>

namespace draw_list {

namespace {

// Turns a DrawList into one flat run of bytes and back. The walk over the fields is written once,
// as templates ending in wholeList: given a Writer it appends each field to a vector, given a
// Reader it fills each field from memory. Saving builds the whole image before it opens the file;
// loading checks the magic, runs the walk, and then has validList compare the indices and ranges
// with the vectors they refer to. Fields carry no tags, so the order and types in the walk are the
// format, and changing either makes existing files unreadable unless the magic changes too.
inline constexpr char magic[8] = {'V', 'D', 'R', 'A', 'W', 'L', 'S', '1'};
// A draw list of the benchmark tour is some tens of megabytes.
// 4 GiB, or as much as a 32-bit address space can name (the browser's).
inline constexpr std::size_t fileLimit = static_cast<std::size_t>(
    std::min<std::uint64_t>(std::uint64_t{4} << 30, std::numeric_limits<std::size_t>::max()));

// Appends to a vector it only refers to, so that vector must outlive it. Its public calls mirror
// Reader's name for name, which lets the same template drive either one; a call added here needs
// its twin there.
class Writer {
  public:
    explicit Writer(std::vector<std::uint8_t>& out) : out_(out) {}

    template <typename T> void number(T value) {
        // Keeps out structs, whose padding bytes would end up in the file, and pointers. The value
        // takes exactly sizeof(T) bytes, so widening a field in the record also changes the
        // format.
        static_assert(std::is_arithmetic_v<T> || std::is_enum_v<T>);
        const auto* p = reinterpret_cast<const std::uint8_t*>(&value);
        out_.insert(out_.end(), p, p + sizeof(T));
    }
    void flag(bool value) { number<std::uint8_t>(value ? 1 : 0); }
    void bytes(const std::vector<std::uint8_t>& data) {
        number<std::uint64_t>(data.size());
        out_.insert(out_.end(), data.begin(), data.end());
    }
    void text(const std::string& s) {
        number<std::uint64_t>(s.size());
        out_.insert(out_.end(), s.begin(), s.end());
    }
    // minimumBytes serves the reader only.
    template <typename T, typename F>
    void list(const std::vector<T>& items, std::size_t /*minimumBytes*/, F each) {
        number<std::uint64_t>(items.size());
        for (const T& item : items) {
            each(*this, item);
        }
    }
    template <typename T, std::size_t N> void array(const std::array<T, N>& values) {
        // No count is written, since N is part of the type; changing an array's length therefore
        // changes the format.
        for (const T& v : values) {
            if constexpr (std::is_same_v<T, bool>) {
                flag(v);
            } else {
                number(v);
            }
        }
    }

  private:
    std::vector<std::uint8_t>& out_;
};

// Walks a block of memory it does not own. The first failure clears ok_ for good, and from then on
// reads consume nothing and numbers come back as zero, so the walk needs no check after each field
// and the caller asks ok() once at the end.
class Reader {
  public:
    Reader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    bool ok() const { return ok_; }
    bool atEnd() const { return at_ == size_; }

    template <typename T> void number(T& value) {
        if (!take(sizeof(T))) {
            value = T{};
            return;
        }
        // take has already moved at_ past the value, so its bytes start sizeof(T) before at_.
        // Copying with memcpy avoids any need for alignment, which the packed fields do not have.
        std::memcpy(&value, data_ + at_ - sizeof(T), sizeof(T));
    }
    void flag(bool& value) {
        std::uint8_t b = 0;
        number(b);
        // Only 0 and 1 are accepted. Going through a byte matters because copying some other value
        // straight into a bool would be undefined behaviour.
        ok_ = ok_ && b <= 1;
        value = b == 1;
    }
    void bytes(std::vector<std::uint8_t>& data) {
        const std::uint64_t n = count(1);
        if (ok_) {
            // count has already stepped over the n bytes, so they lie just behind at_.
            data.assign(data_ + at_ - n, data_ + at_);
        }
    }
    void text(std::string& s) {
        const std::uint64_t n = count(1);
        if (ok_) {
            s.assign(reinterpret_cast<const char*>(data_ + at_ - n), n);
        }
    }
    // Each element takes at least minimumBytes, which bounds the count by the
    // bytes left before anything is allocated.
    template <typename T, typename F>
    void list(std::vector<T>& items, std::size_t minimumBytes, F each) {
        std::uint64_t n = 0;
        number(n);
        // The division cannot overflow as a multiplication of n could. With 100 bytes left and a
        // minimum of 12, a count of 8 passes and a count of 9 is refused before resize runs.
        if (!ok_ || n > (size_ - at_) / minimumBytes) {
            ok_ = false;
            return;
        }
        items.resize(n);
        for (T& item : items) {
            each(*this, item);
            // Stops at the first bad element; the rest of the vector keeps its default values, and
            // the caller is expected to discard the result.
            if (!ok_) {
                return;
            }
        }
    }
    template <typename T, std::size_t N> void array(std::array<T, N>& values) {
        for (T& v : values) {
            if constexpr (std::is_same_v<T, bool>) {
                flag(v);
            } else {
                number(v);
            }
        }
    }

  private:
    bool take(std::size_t n) {
        // Comparing n with the bytes left, rather than at_ + n with size_, cannot wrap around,
        // because at_ never exceeds size_.
        if (!ok_ || n > size_ - at_) {
            ok_ = false;
            return false;
        }
        at_ += n;
        return true;
    }
    // A 64-bit count of elements of elementBytes each, taken with them.
    std::uint64_t count(std::size_t elementBytes) {
        std::uint64_t n = 0;
        number(n);
        if (!ok_ || n > (size_ - at_) / elementBytes) {
            ok_ = false;
            return 0;
        }
        take(static_cast<std::size_t>(n) * elementBytes);
        return n;
    }

    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
    bool ok_ = true;
};

// One function serves writing and reading: IO is a Writer over const records
// or a Reader over records to fill.
template <typename IO, typename P> void program(IO& io, P& p) {
    // The 12 is the smallest shader on file: 4 bytes of stage and the 8-byte length of an empty
    // source. Adding a field to a record should raise the minimum given for it.
    io.list(p.shaders, 12, [](IO& s, auto& shader) {
        s.number(shader.stage);
        s.text(shader.source);
    });
    io.list(p.attributes, 12, [](IO& s, auto& a) {
        s.text(a.name);
        s.number(a.location);
    });
    io.list(p.uniforms, 16, [](IO& s, auto& u) {
        s.text(u.name);
        s.number(u.type);
        s.number(u.words);
    });
    io.number(p.uniformWords);
}

template <typename IO, typename T> void texture(IO& io, T& t) {
    io.number(t.internalFormat);
    io.flag(t.compressed);
    io.number(t.format);
    io.number(t.type);
    io.number(t.baseLevel);
    io.list(t.levels, 16, [](IO& s, auto& level) {
        s.number(level.width);
        s.number(level.height);
        s.bytes(level.data);
    });
    io.number(t.minFilter);
    io.number(t.magFilter);
    io.number(t.wrapS);
    io.number(t.wrapT);
    io.array(t.swizzle);
}

template <typename IO, typename S> void sampler(IO& io, S& s) {
    io.number(s.minFilter);
    io.number(s.magFilter);
    io.number(s.wrapS);
    io.number(s.wrapT);
    io.number(s.wrapR);
    io.number(s.minLod);
    io.number(s.maxLod);
    io.number(s.lodBias);
    io.number(s.maxAnisotropy);
}

template <typename IO, typename L> void layout(IO& io, L& l) {
    io.number(l.elementBuffer);
    // All attribute slots are stored, enabled or not, without a count.
    for (auto& a : l.attributes) {
        io.flag(a.enabled);
        io.number(a.buffer);
        io.number(a.size);
        io.number(a.type);
        io.flag(a.normalized);
        io.number(a.stride);
        io.number(a.offset);
    }
}

template <typename IO, typename T> void target(IO& io, T& t) {
    io.number(t.width);
    io.number(t.height);
    io.number(t.samples);
    io.number(t.colorFormat);
    io.number(t.depthFormat);
}

template <typename IO, typename R> void state(IO& io, R& r) {
    io.flag(r.cull);
    io.flag(r.depthTest);
    io.flag(r.depthMask);
    io.flag(r.blend);
    io.flag(r.scissorTest);
    io.number(r.cullFace);
    io.number(r.frontFace);
    io.number(r.depthFunc);
    io.array(r.blendFunc);
    io.array(r.blendEquation);
    io.array(r.colorMask);
    io.array(r.scissorBox);
    io.array(r.viewport);
}

template <typename IO, typename C> void command(IO& io, C& c) {
    // Stored as the enum's 32-bit value. Reading accepts any number here; validCommand refuses the
    // ones that name no kind.
    io.number(c.kind);
    io.number(c.target);
    io.number(c.state);
    io.number(c.clearMask);
    io.array(c.clearColor);
    io.number(c.clearDepth);
    io.number(c.clearStencil);
    io.number(c.program);
    io.number(c.layout);
    io.number(c.mode);
    io.flag(c.indexed);
    io.number(c.indexType);
    io.number(c.first);
    io.number(c.count);
    io.number(c.uniformOffset);
    io.number(c.unitOffset);
    io.number(c.unitCount);
    io.number(c.buffer);
    io.number(c.writeOffset);
    io.number(c.dataOffset);
    io.number(c.dataBytes);
    io.number(c.width);
    io.number(c.height);
}

template <typename IO, typename D> void wholeList(IO& io, D& d) {
    io.number(d.windowWidth);
    io.number(d.windowHeight);
    io.number(d.clipOrigin);
    io.number(d.clipDepthMode);
    io.list(d.programs, 28, [](IO& s, auto& p) { program(s, p); });
    // A minimum may be lower than the true size, as here, where a texture without levels takes 57
    // bytes. One that is too high could refuse a good file.
    io.list(d.textures, 50, [](IO& s, auto& t) { texture(s, t); });
    io.list(d.samplers, 36, [](IO& s, auto& x) { sampler(s, x); });
    io.list(d.buffers, 8, [](IO& s, auto& b) { s.bytes(b.data); });
    io.list(d.layouts, 4, [](IO& s, auto& l) { layout(s, l); });
    io.list(d.targets, 20, [](IO& s, auto& t) { target(s, t); });
    io.list(d.states, 20, [](IO& s, auto& r) { state(s, r); });
    io.list(d.commands, 100, [](IO& s, auto& c) { command(s, c); });
    io.list(d.words, 4, [](IO& s, auto& w) { s.number(w); });
    io.list(d.units, 12, [](IO& s, auto& u) {
        s.number(u.unit);
        s.number(u.texture);
        s.number(u.sampler);
    });
    io.bytes(d.bytes);
}

bool inRange(std::uint32_t index, std::size_t size) {
    return index < size;
}

// For references that may be absent: none passes here, while inRange refuses it.
bool optionalInRange(std::uint32_t index, std::size_t size) {
    return index == none || index < size;
}

bool validLayouts(const DrawList& d) {
    for (const VertexLayout& l : d.layouts) {
        if (!optionalInRange(l.elementBuffer, d.buffers.size())) {
            return false;
        }
        for (const VertexAttribute& a : l.attributes) {
            // The buffer of a disabled attribute is not checked, so it must not be used as an
            // index.
            if (a.enabled && !inRange(a.buffer, d.buffers.size())) {
                return false;
            }
        }
    }
    return true;
}

bool validPrograms(const DrawList& d) {
    for (const Program& p : d.programs) {
        std::uint64_t words = 0;
        for (const Uniform& u : p.uniforms) {
            words += u.words;
        }
        // The sum is kept in 64 bits so that large word counts cannot wrap into a match. Uniforms
        // of 4 and 16 words require uniformWords to be 20, and a program may have at most 65536
        // words.
        if (words != p.uniformWords || p.uniformWords > 1u << 16) {
            return false;
        }
    }
    return true;
}

bool validDraw(const DrawList& d, const Command& c) {
    if (!inRange(c.program, d.programs.size()) || !inRange(c.layout, d.layouts.size())) {
        return false;
    }
    const std::uint64_t words = d.programs[c.program].uniformWords;
    // Each offset is compared with the size first, so the subtraction after it cannot go below
    // zero. With 100 words stored, an offset of 90 leaves 10, and a program needing 16 is refused.
    return c.uniformOffset <= d.words.size() && words <= d.words.size() - c.uniformOffset &&
           c.unitOffset <= d.units.size() && c.unitCount <= d.units.size() - c.unitOffset &&
           c.count >= 0;
}

bool validCommand(const DrawList& d, const Command& c) {
    switch (c.kind) {
    case CommandKind::Clear:
        return inRange(c.target, d.targets.size()) && inRange(c.state, d.states.size());
    case CommandKind::Draw:
        return inRange(c.target, d.targets.size()) && inRange(c.state, d.states.size()) &&
               validDraw(d, c);
    case CommandKind::BufferWrite:
        // The order of the tests matters: the buffer index is proved before it is used to look up
        // the buffer's size. The write must fit both its source in bytes and the buffer's initial
        // contents, so playing it never grows a buffer.
        return inRange(c.buffer, d.buffers.size()) && c.dataOffset <= d.bytes.size() &&
               c.dataBytes <= d.bytes.size() - c.dataOffset &&
               c.writeOffset <= d.buffers[c.buffer].data.size() &&
               c.dataBytes <= d.buffers[c.buffer].data.size() - c.writeOffset;
    case CommandKind::Present:
        return c.width > 0 && c.height > 0;
    }
    // Reached when the kind read from the file matches none of the enumerators.
    return false;
}

// Every index names an element that exists, and every range lies inside.
bool validList(const DrawList& d) {
    if (!validLayouts(d) || !validPrograms(d)) {
        return false;
    }
    for (const TextureUnit& u : d.units) {
        // A unit must name a texture, but its sampler may be none.
        if (!inRange(u.texture, d.textures.size()) ||
            !optionalInRange(u.sampler, d.samplers.size())) {
            return false;
        }
    }
    for (const Command& c : d.commands) {
        if (!validCommand(d, c)) {
            return false;
        }
    }
    return true;
}

} // namespace

// Commands after the last Present belong to no counted frame: Clear, Draw, Present, Draw gives 1.
std::size_t frameCount(const DrawList& list) {
    std::size_t frames = 0;
    for (const Command& c : list.commands) {
        frames += c.kind == CommandKind::Present ? 1 : 0;
    }
    return frames;
}

bool saveDrawList(const DrawList& list, const char* path, std::string* error) {
    std::vector<std::uint8_t> out(std::begin(magic), std::end(magic));
    Writer writer(out);
    wholeList(writer, list);
    std::FILE* file = std::fopen(path, "wb");
    const bool written =
        file != nullptr && std::fwrite(out.data(), 1, out.size(), file) == out.size();
    // Closed even after a short write, so the handle is not leaked. The result counts because
    // buffered data may reach the disk only here, and a full disk can first show up at this point.
    const bool closed = file != nullptr && std::fclose(file) == 0;
    if (!written || !closed) {
        *error = std::string("cannot write the draw list ") + path;
        return false;
    }
    return true;
}

bool loadDrawList(const char* path, DrawList* list, std::string* error) {
    std::vector<std::uint8_t> bytes;
    if (!readRegularFile(path, fileLimit, OverLimit::Refuse, bytes, error)) {
        return false;
    }
    // The size is tested first so that memcmp does not read past the end of a very short file.
    if (bytes.size() < sizeof(magic) || std::memcmp(bytes.data(), magic, sizeof(magic)) != 0) {
        *error = std::string(path) + " is not a draw list of this version";
        return false;
    }
    *list = DrawList{};
    Reader reader(bytes.data() + sizeof(magic), bytes.size() - sizeof(magic));
    wholeList(reader, *list);
    // Bytes left over after the last field are refused as well as missing ones. From here on a
    // false return leaves list partly or wholly filled, so use it only when the result is true.
    if (!reader.ok() || !reader.atEnd()) {
        *error = std::string(path) + " is cut short or damaged";
        return false;
    }
    if (!validList(*list)) {
        *error = std::string(path) + " names objects or ranges it does not hold";
        return false;
    }
    return true;
}

} // namespace draw_list
