#pragma once
// Boost.Math with every error turned into a NaN or infinite result, which the
// summary's figures turn into an empty cell: nothing throws into the front
// ends.

#include <boost/math/distributions/chi_squared.hpp>
#include <boost/math/distributions/fisher_f.hpp>
#include <boost/math/distributions/normal.hpp>
#include <boost/math/distributions/students_t.hpp>
#include <boost/math/policies/policy.hpp>

namespace mra::quiet {

using namespace boost::math::policies;
using Policy = policy<domain_error<ignore_error>, pole_error<ignore_error>, overflow_error<ignore_error>,
                      underflow_error<ignore_error>, denorm_error<ignore_error>, evaluation_error<ignore_error>,
                      rounding_error<ignore_error>, indeterminate_result_error<ignore_error>>;
using StudentT = boost::math::students_t_distribution<double, Policy>;
using FisherF = boost::math::fisher_f_distribution<double, Policy>;
using ChiSquared = boost::math::chi_squared_distribution<double, Policy>;
using Normal = boost::math::normal_distribution<double, Policy>;

}  // namespace mra::quiet
