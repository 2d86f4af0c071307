/*
 * Maps query errors to string literals, so the returned views never dangle.
 */
#include "bench/ecs/frozen/query.hpp"

namespace engine::frozen {

std::string_view to_string(QueryError e) {
    switch (e) {
        case QueryError::NoEntities: return "no entity matches the query";
        case QueryError::MultipleEntities: return "more than one entity matches the query";
    }
    // Reached only by values outside the enumerators.
    return "query error";
}

}  // namespace engine::frozen
