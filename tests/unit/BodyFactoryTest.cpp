/*
 * Checks how a body factory turns a type name into a new body. Each test fills one or more
 * factories with prototypes, asks for bodies by name, and reads an integer tag off the result to
 * learn which prototype made it. A name is looked up in the factory's own list first, then along
 * the chain of fallbacks, and at the end a plain body is made and one line is printed. The tests
 * own the bodies they are given, while a factory owns its prototypes but not its fallback, so a
 * fallback has to outlive the factories that point at it.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/world/Body.h"
#include "core/world/BodyFactory.h"
#include "support/TestFiles.h"

namespace {

// A prototype whose instances carry a tag, so a test can tell which prototype made a body.
class TaggedBody : public Body {
public:
    // The counter is optional, and newInstance does not pass it on, so only the deletion of a
    // prototype is counted, not that of the bodies made from it.
    TaggedBody(const std::string& typeName, int tagValue, int* deletions = nullptr)
        : tag(tagValue), deleted(deletions)
    {
        // The type is the name the factory matches on, so it has to be set before the prototype is
        // added.
        type = typeName;
    }
    ~TaggedBody() override
    {
        if (deleted)
            ++*deleted;
    }
    Body* newInstance() const override { return new TaggedBody(type, tag); }

    int tag;
    int* deleted;
};

// Stands for its name but declines to make anything.
class DecliningBody : public Body {
public:
    explicit DecliningBody(const std::string& typeName) { type = typeName; }
    Body* newInstance() const override { return nullptr; }
};

// Gives -1 for a plain body and also for null, so a test that must tell the two apart needs its
// own null check.
int tagOf(Body* body)
{
    auto* tagged = dynamic_cast<TaggedBody*>(body);
    return tagged ? tagged->tag : -1;
}

} // namespace

TEST(BodyFactory, FirstPrototypeOfANameWinsAndEachCallMakesANewBody)
{
    BodyFactory factory;
    factory.addPrototype(new TaggedBody("door", 1));
    factory.addPrototype(new TaggedBody("door", 2));
    factory.addPrototype(new TaggedBody("Door", 3));

    std::unique_ptr<Body> a(factory.create("door"));
    std::unique_ptr<Body> b(factory.create("door"));
    std::unique_ptr<Body> c(factory.create("Door"));
    EXPECT_EQ(1, tagOf(a.get()));
    EXPECT_EQ(1, tagOf(b.get()));
    EXPECT_NE(a.get(), b.get());
    EXPECT_EQ(3, tagOf(c.get())) << "names are matched exactly, case included";
    // The prototype itself must not be handed out: the caller deletes what it gets, and the
    // factory deletes its prototypes too.
    for (Body* prototype : factory.prototypes)
        EXPECT_NE(prototype, a.get());
}

// A long list is looked up through an index: prototypes added, taken out or put in another
// order after the first lookups must count as the list stands.
TEST(BodyFactory, ThePrototypeListAsItStandsDecidesAfterItChanges)
{
    BodyFactory factory;
    for (int i = 0; i < 12; ++i)
        factory.addPrototype(new TaggedBody("kind" + std::to_string(i), 100 + i));
    // The twelve fillers take places 0 to 11, so the two doors land at 12 and 13.
    factory.addPrototype(new TaggedBody("door", 1));
    factory.addPrototype(new TaggedBody("door", 2));
    std::unique_ptr<Body> first(factory.create("door"));
    EXPECT_EQ(1, tagOf(first.get()));
    // A miss asked for before the crate is added: the answer must not be remembered once the list
    // has grown.
    EXPECT_FALSE(factory.knows("crate"));

    factory.addPrototype(new TaggedBody("crate", 3));
    EXPECT_TRUE(factory.knows("crate"));
    std::unique_ptr<Body> crate(factory.create("crate"));
    EXPECT_EQ(3, tagOf(crate.get()));

    auto firstDoor = factory.prototypes.begin() + 12;
    ASSERT_EQ(1, tagOf(*firstDoor));
    // The list holds raw pointers, so erasing an entry does not free it. The prototype is deleted
    // by hand, and an index that still led to it would now reach freed memory.
    delete *firstDoor;
    factory.prototypes.erase(firstDoor);
    std::unique_ptr<Body> second(factory.create("door"));
    EXPECT_EQ(2, tagOf(second.get()));

    // The same length in another order.
    std::swap(factory.prototypes[0], factory.prototypes.back());
    // Before the swaps the second door is at 12 and the crate at 13. Afterwards the crate is at 0
    // and the door at 1, so places remembered from before, or a check of the length alone, would
    // give a filler.
    std::swap(factory.prototypes[1], factory.prototypes[factory.prototypes.size() - 2]);
    std::unique_ptr<Body> afterSwap(factory.create("crate"));
    EXPECT_EQ(3, tagOf(afterSwap.get()));
    std::unique_ptr<Body> doorAfterSwap(factory.create("door"));
    EXPECT_EQ(2, tagOf(doorAfterSwap.get()));
}

TEST(BodyFactory, UnknownTypesGoThroughTheFallbackChainThenBecomePlainBodies)
{
    BodyFactory last;
    last.addPrototype(new TaggedBody("turret", 30));
    BodyFactory middle;
    middle.addPrototype(new TaggedBody("door", 20));
    middle.setFallback(&last);
    BodyFactory first;
    first.registerPrototypes();
    first.setFallback(&middle);

    StdoutCapture known;
    std::unique_ptr<Body> plain(first.create("default"));
    std::unique_ptr<Body> door(first.create("door"));
    std::unique_ptr<Body> turret(first.create("turret"));
    EXPECT_EQ("", known.text()) << "known names print nothing";
    EXPECT_EQ("default", plain->type);
    // A tag of -1 shows that the first factory answered "default" itself with a plain body.
    EXPECT_EQ(-1, tagOf(plain.get()));
    EXPECT_EQ(20, tagOf(door.get()));
    EXPECT_EQ(30, tagOf(turret.get()));

    StdoutCapture unknown;
    std::unique_ptr<Body> fallbackBody(first.create("hoverbike"));
    EXPECT_EQ("Defaulting to Body for: hoverbike\n", unknown.text()) << "one line, however long the chain";
    ASSERT_NE(nullptr, fallbackBody);
    EXPECT_EQ("default", fallbackBody->type) << "the requested name is not stored";
    EXPECT_EQ(-1, tagOf(fallbackBody.get()));
}

TEST(BodyFactory, APrototypeThatDeclinesSendsTheNameToTheFallbackNotToLaterPrototypes)
{
    BodyFactory fallback;
    fallback.addPrototype(new TaggedBody("spawner", 9));
    BodyFactory factory;
    factory.addPrototype(new DecliningBody("spawner"));
    factory.addPrototype(new TaggedBody("spawner", 2));
    factory.setFallback(&fallback);
    std::unique_ptr<Body> body(factory.create("spawner"));
    // The answer is 9 and not 2: the first match by name settles which prototype is asked, even
    // when it returns null.
    EXPECT_EQ(9, tagOf(body.get()));

    // Null takes the fallback away, so the declined name has nowhere left to go and ends as a
    // plain body.
    factory.setFallback(nullptr);
    StdoutCapture out;
    std::unique_ptr<Body> plain(factory.create("spawner"));
    EXPECT_EQ("Defaulting to Body for: spawner\n", out.text());
    EXPECT_EQ(-1, tagOf(plain.get()));
}

TEST(BodyFactory, OwnsItsPrototypesButNotItsFallback)
{
    int deletions = 0;
    auto fallback = std::make_unique<BodyFactory>();
    fallback->addPrototype(new TaggedBody("mine", 5, &deletions));
    {
        BodyFactory factory;
        factory.addPrototype(new TaggedBody("door", 1, &deletions));
        factory.addPrototype(new TaggedBody("door", 2, &deletions));
        // A null prototype is dropped rather than stored, which keeps the size at 2.
        factory.addPrototype(nullptr);
        EXPECT_EQ(2u, factory.prototypes.size());
        factory.setFallback(fallback.get());
    }
    // Both doors are counted, the one that could never be chosen included. The fallback's
    // prototype would have made it 3.
    EXPECT_EQ(2, deletions);
    std::unique_ptr<Body> mine(fallback->create("mine"));
    EXPECT_EQ(5, tagOf(mine.get()));
}

TEST(BodyFactory, RefusesAFallbackThatLeadsBackToItself)
{
    BodyFactory a;
    BodyFactory b;
    a.setFallback(&b);
    StdoutCapture out;
    // a already leads to b, so this link would close a loop of two, and the next one a loop of
    // one. Both are refused and the links that stood before stay.
    b.setFallback(&a);
    a.setFallback(&a);
    EXPECT_NE(std::string::npos, out.text().find("fallback refused"));
    EXPECT_EQ(nullptr, b.fallback);
    EXPECT_EQ(&b, a.fallback);
    StdoutCapture unknown;
    std::unique_ptr<Body> body(a.create("nothing"));
    // An unknown name walks the whole chain, so this also shows that the walk ends.
    EXPECT_EQ("Defaulting to Body for: nothing\n", unknown.text());
}
