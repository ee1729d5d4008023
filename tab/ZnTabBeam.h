#pragma once

/** Two beats of one measure, as indices into its beat list: a beam segment
    or a run of tuplet beats. */
struct ZnTabBeam
{
    int first = 0;
    int last = 0;
};
