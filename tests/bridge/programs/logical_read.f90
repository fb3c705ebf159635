! List-directed reads into LOGICAL variables whose storage held other bits: each takes the
! whole value read, 0 or 1 across all its bytes, whatever was there before.
program logical_read
  implicit none
  logical(4) :: v4, a4(2)
  logical(2) :: v2
  logical(1) :: v1
  integer(4) :: i4, j4(2)
  integer(2) :: i2
  integer(1) :: i1
  integer :: k
  equivalence (v4, i4), (a4, j4), (v2, i2), (v1, i1)
  do k = 1, 2
    i4 = -1
    j4 = 256
    i2 = -1
    i1 = -1
    read(*,*) v4, a4(2), v2, v1
    write(*,*) i4, j4, i2, i1
  end do
end program logical_read
