! Whole arrays of each kind the bridges take, list-directed and formatted, and a read into
! logical and INTEGER(2) arrays: flang hands them over as descriptors, gfortran as its own.
program kinds
  implicit none
  logical(4) :: l4(2) = [.true., .false.]
  logical(1) :: l1(2) = [.false., .true.]
  logical(2) :: l2(2) = [.true., .true.]
  integer(1) :: i1(2) = [1_1, -2_1]
  integer(2) :: i2(2) = [300_2, -4_2]
  real(4) :: r4(2) = [0.5, -1.25]
  complex(8) :: z(2) = [(1d0, 2d0), (3d0, 4d0)]
  character(len=3) :: c(2) = ['ab ', 'cde']
  write(*,*) l4, l1, l2
  write(*,*) i1, i2, r4
  write(*,*) z, c
  write(*,'(1X,2L2,2I4,2F6.1,2A4)') l4, i2, real(z), c
  read(*,*) l4, i2
  write(*,*) l4, i2
end program kinds
