! An ALLOCATE flang hands to its allocate entry (an array of a type with allocatable parts)
! that no memory can hold: the run-time's allocation error with the statement's line.
program allocate
  implicit none
  type t
    integer, allocatable :: a(:)
  end type t
  type(t), allocatable :: x(:)
  integer :: n
  read(*,*) n
  allocate(x(n))
  write(*,*) size(x)
end ! An ALLOCATE flang hands to its allocate entry (an array of a type with allocatable parts)
! that no memory can hold: the run-time's allocation error with the statement's line.
program allocate
